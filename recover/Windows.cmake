# The Windows program TactivoMirenRecovery.exe: a thin layer of ours over the Win32 API, the
# dialog, its resources and the Win32 process services. Linked statically, so that it needs no
# mingw-w64 DLLs beside it. Also the tests of the Win32 services and of the built program's
# resources, run under Windows or wine (tools/test-windows.sh).
enable_language(RC)

set(RECOVER_WIN_DEFINITIONS UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

# The process, thread and sleep services.
add_library(recovery_win STATIC WinPlatform.cpp)
target_link_libraries(recovery_win PUBLIC recovery_core)
target_compile_definitions(recovery_win PUBLIC ${RECOVER_WIN_DEFINITIONS})

add_executable(TactivoMirenRecovery WIN32
  WinFrame.cpp
  V28RTRecover.cpp
  V28RTRecoverDlg.cpp
  V28RTRecover.rc
)
target_link_libraries(TactivoMirenRecovery PRIVATE recovery_win comctl32)
target_link_options(TactivoMirenRecovery PRIVATE -municode -static)
# The icon and the manifest are read by windres relative to this directory.
set_property(SOURCE V28RTRecover.rc APPEND PROPERTY OBJECT_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/res/V28RTRecover.ico
  ${CMAKE_CURRENT_SOURCE_DIR}/V28RTRecover.manifest
  ${CMAKE_CURRENT_SOURCE_DIR}/resource.h)
set_target_properties(TactivoMirenRecovery PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# Tests: a console program that checks the services against a stand-in fastboot and reads the
# program's resources back. It finds the stand-in and the program beside itself.
set(RECOVER_WIN_TESTS ${CMAKE_CURRENT_SOURCE_DIR}/../tests/recover/win)
add_executable(fake_fastboot ${RECOVER_WIN_TESTS}/FakeFastboot.cpp)
target_compile_definitions(fake_fastboot PRIVATE ${RECOVER_WIN_DEFINITIONS})
target_link_options(fake_fastboot PRIVATE -municode -static)

add_executable(recover_win_tests
  ${RECOVER_WIN_TESTS}/main.cpp
  ${RECOVER_WIN_TESTS}/test_WinPlatform.cpp
  ${RECOVER_WIN_TESTS}/test_Resources.cpp
)
target_include_directories(recover_win_tests PRIVATE ${RECOVER_WIN_TESTS})
target_link_libraries(recover_win_tests PRIVATE recovery_win version)
target_link_options(recover_win_tests PRIVATE -municode -static)
add_dependencies(recover_win_tests fake_fastboot TactivoMirenRecovery)

# The dialog driven end to end: starts the program beside itself with the stand-in as its
# fastboot and works its controls with window messages (run under a display).
add_executable(recover_dialog_test
  ${RECOVER_WIN_TESTS}/main.cpp
  ${RECOVER_WIN_TESTS}/DialogDriver.cpp
)
target_include_directories(recover_dialog_test PRIVATE ${RECOVER_WIN_TESTS})
target_compile_definitions(recover_dialog_test PRIVATE ${RECOVER_WIN_DEFINITIONS})
target_link_options(recover_dialog_test PRIVATE -municode -static)
add_dependencies(recover_dialog_test fake_fastboot TactivoMirenRecovery)
set_target_properties(fake_fastboot recover_win_tests recover_dialog_test PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
