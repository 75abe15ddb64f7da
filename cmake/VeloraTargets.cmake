# Helpers shared by every folder's CMakeLists.

set(VELORA_WARNINGS -Wall -Wextra)

# A static library made of every source below DIR (recursively), so a new
# file needs no edit of a CMakeLists. main.cpp files are left out: they
# belong to programs.
function(velora_library NAME)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(NOT sources)
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${NAME} STATIC ${sources})
  target_include_directories(${NAME} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${NAME} PRIVATE ${VELORA_WARNINGS})
  target_link_libraries(${NAME} PUBLIC ${ARG_LIBS})
endfunction()

# The version compiled into a deliverable, readable from the file itself
# (see common/version.h): a marker text in a source of its own that every
# stamped target compiles, so no linker choice can leave it out.
configure_file(${CMAKE_SOURCE_DIR}/src/common/versionmarker.cpp.in
  ${CMAKE_BINARY_DIR}/generated/versionmarker.cpp @ONLY)
function(velora_stamp_version TARGET)
  target_sources(${TARGET} PRIVATE ${CMAKE_BINARY_DIR}/generated/versionmarker.cpp)
  target_compile_definitions(${TARGET} PRIVATE
    VELORA_FILE_VERSION="${PROJECT_VERSION}")
endfunction()
