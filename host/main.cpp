// UlvaneWinservice: runs the Java server manager as a Windows service.
#include "host_main.h"

int main(int argc, char** argv) { return runHost(argc, argv); }
