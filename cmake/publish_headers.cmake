# Headers are included by their path from the repository root ("app/engine/scan.h"), but no
# target sees the whole root: each library publishes only its own folder's headers, through an
# include root of its own in the build tree that holds links to them. A file that includes a
# header of a library its target does not link fails to compile, naming the header.
#
# twinsift_publish_headers(TARGET [PRIVATE]) publishes the headers of the folder whose
# CMakeLists.txt calls it: to TARGET and what links it, or with PRIVATE to TARGET alone (a test
# suite's or a program's own headers). Subfolders are not included: they are libraries of
# their own.
function(twinsift_publish_headers target)
  set(scope PUBLIC)
  if(ARGV1 STREQUAL "PRIVATE")
    set(scope PRIVATE)
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${folder})
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()
