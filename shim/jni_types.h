// The few Java Native Interface types the native method's signature needs.
// The library makes no JNI call, so it needs no JDK header: the environment
// and the class or object reference stay incomplete types behind pointers that
// are never dereferenced. Sizes and calling convention are a 32-bit Windows JVM's.
#pragma once

typedef long jint;  // 32 bits on Win32
typedef struct UlvaneJniEnvironment JNIEnv;
typedef struct UlvaneJavaObject* jobject;
typedef jobject jclass;  // a static native method gets its class, an instance one the object
#define JNICALL __stdcall
