# A small C library that tests and tools preload into the programs (LD_PRELOAD), built as
# <output>.so beside the programs. It is loaded into other programs, so it must not carry the
# sanitizers' runtime itself.
function(stn_add_preload_library target output source)
  add_library(${target} MODULE ${source})
  set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS "")
  set_property(TARGET ${target} PROPERTY LINK_OPTIONS "")
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow)
  target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${output}
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
endfunction()
