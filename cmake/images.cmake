# images.cmake -- draws a program's .bmp, .ico and .cur files from its text pixel maps at build time.
#
# Usage (the manager's CMakeLists.txt):
#
#   include(${PROJECT_SOURCE_DIR}/cmake/images.cmake)
#   tk_image_resources(tk_manager_images ${CMAKE_CURRENT_SOURCE_DIR}/res/images
#                      ${CMAKE_CURRENT_BINARY_DIR}/images RC ${CMAKE_CURRENT_SOURCE_DIR}/res/images.rc)
#   add_executable(tk53intl WIN32 ... res/manager.rc)   # manager.rc says #include "images.rc"
#   tk_use_image_resources(tk53intl tk_manager_images res/manager.rc)
#
# tk_image_resources(<name> <map-folder> <out-folder> [RC <rc-file>]) adds the custom target <name>,
# which reruns tools/images/make_images.py whenever a map or the script changes (the script checks
# every map first and stops the build on a malformed one), and sets in the caller's scope:
#   <name>_DIR    the out-folder: put it on windres's include path, where the .rc finds its files;
#   <name>_FILES  the generated files: make the .rc depend on them.
# The same two values are kept as the target properties TK_IMAGE_DIR and TK_IMAGE_FILES.
# With python3 it also registers the test <name>_maps (tools/images/test_make_images.py), which
# round-trips a map through the writers and checks the maps against what the program loads; with
# RC it checks that file's statements too, and in the win32 build compiles it (<name>_rc).
#
# tk_use_image_resources(<target> <name> <rc-file>...) does the wiring for a target: the include
# path (for RC sources only), the .rc files' dependency on the generated files (and on the RC
# file given above, which windres's missing include tracking would miss), and the build order.
#
# Keep images.rc #included from the program's one .rc rather than compiled on its own: windres
# numbers icon and cursor images from 1 in every run, and two runs would clash at link time.

set(TK_IMAGES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/../tools/images/make_images.py)
get_filename_component(TK_IMAGES_SCRIPT ${TK_IMAGES_SCRIPT} ABSOLUTE)
get_filename_component(TK_IMAGES_TEST ${CMAKE_CURRENT_LIST_DIR}/../tools/images/test_make_images.py ABSOLUTE)

function(tk_image_resources name mapdir outdir)
  cmake_parse_arguments(A "" "RC" "" ${ARGN})
  find_program(TK_PYTHON3 NAMES python3)
  if(NOT TK_PYTHON3)
    message(FATAL_ERROR "python3 is needed to draw the images of ${mapdir}")
  endif()
  get_filename_component(mapdir ${mapdir} ABSOLUTE)
  get_filename_component(outdir ${outdir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})

  # The output's name follows from the map's name and the kind in its first header line.
  file(GLOB maps CONFIGURE_DEPENDS ${mapdir}/*.txt)
  list(SORT maps)
  set(files)
  foreach(map ${maps})
    get_filename_component(stem ${map} NAME_WE)
    file(STRINGS ${map} head REGEX "^(bitmap|strip|icon|cursor) " LIMIT_COUNT 1)
    if(head MATCHES "^(bitmap|strip)")
      list(APPEND files ${outdir}/${stem}.bmp)
    elseif(head MATCHES "^icon")
      list(APPEND files ${outdir}/${stem}.ico)
    elseif(head MATCHES "^cursor")
      list(APPEND files ${outdir}/${stem}.cur)
    else()
      message(FATAL_ERROR "${map}: no image header (bitmap, strip, icon or cursor)")
    endif()
  endforeach()

  # The stamp is rewritten on every run; the images only when their bytes change, so that an
  # edited comment in a map does not make windres run again (ninja re-stats byproducts).
  set(stamp ${outdir}/images.stamp)
  add_custom_command(OUTPUT ${stamp}
    BYPRODUCTS ${files}
    COMMAND ${TK_PYTHON3} ${TK_IMAGES_SCRIPT} ${mapdir} ${outdir}
    DEPENDS ${TK_IMAGES_SCRIPT} ${maps}
    COMMENT "Drawing the images of ${mapdir}"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${stamp})
  set_target_properties(${name} PROPERTIES TK_IMAGE_DIR ${outdir} TK_IMAGE_FILES "${files}")
  set(${name}_DIR ${outdir} PARENT_SCOPE)
  set(${name}_FILES ${files} PARENT_SCOPE)

  set(scratch ${CMAKE_CURRENT_BINARY_DIR}/${name}_scratch)
  set(env TK_IMAGE_MAPS=${mapdir} TK_IMAGE_SCRATCH=${scratch})
  if(A_RC)
    get_filename_component(rc ${A_RC} ABSOLUTE)
    list(APPEND env TK_IMAGE_RC=${rc})
    # windres's includes are not tracked, so the including .rc depends on this one by name.
    set_property(TARGET ${name} APPEND PROPERTY TK_IMAGE_FILES ${rc})
  endif()
  add_test(NAME ${name}_maps COMMAND ${TK_PYTHON3} ${TK_IMAGES_TEST})
  set_tests_properties(${name}_maps PROPERTIES ENVIRONMENT "${env}" TIMEOUT 120 LABELS core)

  # In the win32 build, the .rc must compile against the generated folder.
  if(A_RC AND CMAKE_RC_COMPILER)
    add_test(NAME ${name}_rc COMMAND ${CMAKE_RC_COMPILER} -I ${outdir} -i ${rc}
             -o ${CMAKE_CURRENT_BINARY_DIR}/${name}_check.res -O res)
    set_tests_properties(${name}_rc PROPERTIES TIMEOUT 60 LABELS core)
  endif()
endfunction()

function(tk_use_image_resources target name)
  get_target_property(dir ${name} TK_IMAGE_DIR)
  get_target_property(files ${name} TK_IMAGE_FILES)
  target_include_directories(${target} PRIVATE $<$<COMPILE_LANGUAGE:RC>:${dir}>)
  foreach(rc ${ARGN})
    set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${files})
  endforeach()
  add_dependencies(${target} ${name})
endfunction()
