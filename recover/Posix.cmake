# The POSIX platform (child process through a pipe, threads, sleeps, a terminal) and the Linux
# command that runs the plan with it.
find_package(Threads REQUIRED)
add_library(recovery_posix STATIC PosixPlatform.cpp)
target_link_libraries(recovery_posix PUBLIC recovery_core Threads::Threads)

add_executable(v28rt-recover RecoverCli.cpp)
target_link_libraries(v28rt-recover PRIVATE recovery_posix)
