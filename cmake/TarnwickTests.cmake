# Every tests/**/tst_<name>.cpp becomes one test executable tst_<name>. Its CTest labels
# come from a first-lines comment "// ctest-labels: unit;engine" (default: unit). A test
# labelled "gui" runs with the offscreen platform; "keyring" tests need a secret service
# and run inside the session that scripts/test.sh sets up. Tests written with
# TARNWICK_X_DESKTOP_TEST_MAIN run on an X desktop of their own (tests/support/x_desktop.h).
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
    # Tests of screens and of the application link the widgets; every other test the core alone.
    if(src MATCHES "/tests/(view|app)/")
      target_link_libraries(${name} PRIVATE tarnwick_testsupport)
      target_precompile_headers(${name} REUSE_FROM tarnwick_testsupport)
    else()
      target_link_libraries(${name} PRIVATE tarnwick_testsupport_core)
      target_precompile_headers(${name} REUSE_FROM tarnwick_testsupport_core)
    endif()
    tarnwick_skip_precompiled_header_in_moc_unit(${name})
    add_test(NAME ${name} COMMAND ${name})
    set(env "QT_QPA_PLATFORM=offscreen")
    set_tests_properties(${name} PROPERTIES LABELS "${labels}" ENVIRONMENT "${env}" TIMEOUT 300)
    # A test on an X desktop of its own ends with 77 where none can start: a skip.
    file(STRINGS ${src} x_desktop_main REGEX "^TARNWICK_X_DESKTOP_TEST_MAIN" LIMIT_COUNT 1)
    # So does a test marked "// ctest-skip-code: 77" where the machine lacks what it needs.
    file(STRINGS ${src} skip_code REGEX "^// ctest-skip-code: 77" LIMIT_COUNT 1)
    if(x_desktop_main OR skip_code)
      set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
    endif()
  endforeach()
endfunction()
