# The process tests start the built programs as a user would. In a cross build those programs
# belong to another machine, and nothing here runs them by itself, so the tests start them
# through a folder of stand-ins that run each under the emulator (cmake/emulated_program.c).
# STN_TEST_BIN_DIR is the folder the tests take their programs from: the stand-ins' in a cross
# build, bin/ otherwise.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  set(STN_TEST_BIN_DIR ${PROJECT_BINARY_DIR}/emulated-bin)
  # The stand-in is this machine's program, built with its own C compiler, not the cross one.
  find_program(STN_HOST_C_COMPILER NAMES cc gcc REQUIRED)
  set(stn_emulated_program_dir ${PROJECT_BINARY_DIR}/emulated-program)
  set(stn_emulator_words "")
  foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
    string(REPLACE "\\" "\\\\" word "${word}")
    string(REPLACE "\"" "\\\"" word "${word}")
    string(APPEND stn_emulator_words "\"${word}\", ")
  endforeach()
  file(CONFIGURE OUTPUT ${stn_emulated_program_dir}/emulator.h
    CONTENT "static const char* const kEmulator[] = {@stn_emulator_words@NULL};\n" @ONLY)
  set(STN_EMULATED_PROGRAM ${stn_emulated_program_dir}/emulated_program)
  add_custom_command(OUTPUT ${STN_EMULATED_PROGRAM}
    COMMAND ${STN_HOST_C_COMPILER} -std=c11 -O2 -Wall -Wextra -Werror -static
            -I${stn_emulated_program_dir} -o ${STN_EMULATED_PROGRAM}
            ${CMAKE_CURRENT_LIST_DIR}/emulated_program.c
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/emulated_program.c ${stn_emulated_program_dir}/emulator.h
    COMMENT "Building the emulated programs' stand-in for this machine"
    VERBATIM)
  add_custom_target(stn_emulated_program DEPENDS ${STN_EMULATED_PROGRAM})
else()
  set(STN_TEST_BIN_DIR ${PROJECT_BINARY_DIR}/bin)
endif()

# Usage: stn_test_program(TARGET)   (in a cross build: makes the stand-in of TARGET)
# The stand-in runs the program found beside it as TARGET.target (a link to the built one), so a
# test that copies both into a folder another user may enter can run the copy as that user, even
# when the build tree is in a folder only its owner may enter.
function(stn_test_program target)
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    return()
  endif()
  file(MAKE_DIRECTORY ${STN_TEST_BIN_DIR})
  add_custom_target(${target}-emulated ALL
    COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:${target}>
            ${STN_TEST_BIN_DIR}/${target}.target
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${STN_EMULATED_PROGRAM}
            ${STN_TEST_BIN_DIR}/${target}
    VERBATIM)
  add_dependencies(${target}-emulated stn_emulated_program)
endfunction()

# Usage: stn_test_file(FILE_NAME)
# A file of bin/ that the tests take as it is, linked beside the stand-ins: a library they
# preload into the programs, or a script that runs the programs it finds beside itself.
function(stn_test_file file_name)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    file(MAKE_DIRECTORY ${STN_TEST_BIN_DIR})
    file(CREATE_LINK ${PROJECT_BINARY_DIR}/bin/${file_name} ${STN_TEST_BIN_DIR}/${file_name}
         SYMBOLIC)
  endif()
endfunction()
