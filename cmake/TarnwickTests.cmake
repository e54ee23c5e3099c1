# Every tests/**/tst_<name>.cpp becomes one test executable tst_<name>. Its CTest labels
# come from a first-lines comment "// ctest-labels: unit;engine" (default: unit). A test
# labelled "gui" runs with the offscreen platform; "keyring" tests need a secret service
# and run inside the session that scripts/test.sh sets up.
function(tarnwick_add_glob_tests)
  file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(src IN LISTS test_sources)
    get_filename_component(name ${src} NAME_WE)
    file(STRINGS ${src} label_line REGEX "^// ctest-labels:" LIMIT_COUNT 1)
    set(labels unit)
    if(label_line)
      string(REGEX REPLACE "^// ctest-labels:[ ]*" "" labels "${label_line}")
      string(STRIP "${labels}" labels)
    endif()
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE tarnwick_testsupport)
    add_test(NAME ${name} COMMAND ${name})
    set(env "QT_QPA_PLATFORM=offscreen")
    set_tests_properties(${name} PROPERTIES LABELS "${labels}" ENVIRONMENT "${env}" TIMEOUT 300)
  endforeach()
endfunction()
