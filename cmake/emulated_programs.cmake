# The process tests start the built programs as a user would. In a cross build those programs
# belong to another machine, and nothing here runs them by itself, so the tests start them
# through a folder of small wrappers that run each under the emulator. STN_TEST_BIN_DIR is the
# folder the tests take their programs from: the wrappers' in a cross build, bin/ otherwise.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  set(STN_TEST_BIN_DIR ${PROJECT_BINARY_DIR}/emulated-bin)
else()
  set(STN_TEST_BIN_DIR ${PROJECT_BINARY_DIR}/bin)
endif()

# Usage: stn_test_program(TARGET)   (in a cross build: writes the wrapper of TARGET)
# The wrapper runs the program found beside it as TARGET.target (a link to the built one), so a
# test that copies both into a folder another user may enter can run the copy as that user, even
# when the build tree is in a folder only its owner may enter.
function(stn_test_program target)
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    return()
  endif()
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
  file(MAKE_DIRECTORY ${STN_TEST_BIN_DIR})
  add_custom_target(${target}-emulated ALL
    COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:${target}>
            ${STN_TEST_BIN_DIR}/${target}.target
    VERBATIM)
  # A library to preload is the program's, not the emulator's: the emulator passes it on. (The
  # shell that runs the wrapper is this machine's, and its loader says once that it cannot
  # preload an arm64 library; it goes on without it.)
  file(GENERATE OUTPUT ${STN_TEST_BIN_DIR}/${target}
    CONTENT "#!/bin/sh
program=\"$0.target\"
preload=\"\${LD_PRELOAD-}\"
unset LD_PRELOAD
if [ -n \"$preload\" ]; then
    exec ${emulator} -E LD_PRELOAD=\"$preload\" \"$program\" \"$@\"
fi
exec ${emulator} \"$program\" \"$@\"
"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                     WORLD_READ WORLD_EXECUTE)
endfunction()

# Usage: stn_test_file(FILE_NAME)
# A file of bin/ that the tests take as it is, linked beside the wrappers: a library they preload
# into the programs, or a script that runs the programs it finds beside itself.
function(stn_test_file file_name)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    file(MAKE_DIRECTORY ${STN_TEST_BIN_DIR})
    file(CREATE_LINK ${PROJECT_BINARY_DIR}/bin/${file_name} ${STN_TEST_BIN_DIR}/${file_name}
         SYMBOLIC)
  endif()
endfunction()
