# Cross-compiling for 32-bit ARM Linux (hard float), the device's processor, with the test
# programs run under qemu-user (Debian: g++-arm-linux-gnueabihf and qemu-user):
#   cmake -S . -B build-arm32 -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake \
#     -DBRAILLE_WITH_LIBLOG=OFF -DBRAILLE_BUILD_BENCH=OFF \
#     -DJAVA_INCLUDE_PATH=<jdk>/include -DJAVA_INCLUDE_PATH2=<jdk>/include/linux
# (or -DBRAILLE_WITH_JNI=OFF). tools/test-arm32.sh does that, builds and runs the tests.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(ARM_TRIPLET arm-linux-gnueabihf)
set(ARM_SYSROOT /usr/${ARM_TRIPLET} CACHE PATH "The ARM C library and run-time")
set(CMAKE_C_COMPILER ${ARM_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${ARM_TRIPLET}-g++)

# Headers and libraries from the ARM sysroot, programs from the host.
set(CMAKE_FIND_ROOT_PATH ${ARM_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CTest and gtest_discover_tests run the ARM programs through qemu; -L points the emulated
# dynamic loader at the sysroot.
find_program(ARM_QEMU qemu-arm)
if(ARM_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ARM_QEMU} -L ${ARM_SYSROOT})
endif()
