# The check that a run of the tests leaves nothing behind (tests/leftovers/leftovers.sh). Every
# test requires the fixture, so that ctest starts the run's watch before any of them and checks
# only when all have ended, under -j too, and a run of a few tests (-R) is checked as well.
set(STN_LEFTOVERS_FIXTURE stn_leftovers)

# Usage: stn_leftovers_checked()   at the end of a folder's list file, for the tests it added with
# add_test (gtest_discover_tests gives its own tests the fixture).
function(stn_leftovers_checked)
  get_property(names DIRECTORY PROPERTY TESTS)
  if(names)
    set_property(TEST ${names} APPEND PROPERTY FIXTURES_REQUIRED ${STN_LEFTOVERS_FIXTURE})
  endif()
endfunction()
