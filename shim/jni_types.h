// The few Java Native Interface types the native method's signature needs.
// The library makes no JNI call, so it needs no JDK header: the environment
// and the class or object reference stay incomplete types behind pointers that
// are never dereferenced. Sizes and calling convention are a Windows JVM's:
// jint has 32 bits in both flavours (long stays 32 bits on 64-bit Windows),
// and stdcall, which 32-bit JNI uses, is the one convention of x86_64 anyway.
#pragma once

typedef long jint;
typedef struct UlvaneJniEnvironment JNIEnv;
typedef struct UlvaneJavaObject* jobject;
typedef jobject jclass;  // a static native method gets its class, an instance one the object
#define JNICALL __stdcall
