# Objects that clang compiles for a machine other than the host: the DOS
# programs (a 386 in real mode) and the web module (wasm32). A build has one
# compiler per language, so these are custom commands, one per object.
#
# Each object is made by exactly one custom target, named by the caller;
# whatever links the objects depends on that target (add_dependencies). So
# every generator, at any -j, compiles an object once, and before any link
# that uses it, even a link in another folder.

include_guard(GLOBAL)

# mask13_cross_objects(TARGET KIND OUT [TAG tag] [FLAGS flag...] [SOURCES file...] [OF library...])
#   TARGET   the custom target that makes the objects, made on first use in this folder
#   KIND     DOS or WASM: compiled by MASK13_CLANG with MASK13_<KIND>_FLAGS and the
#            source root as include folder, and MASK13_<KIND>_FAST_FLAGS added
#            for the sources in MASK13_<KIND>_FAST_SOURCES (paths from the root)
#   OUT      the objects, in the order of the sources
#   TAG      for a source compiled more than once, told apart in the object's name
#   FLAGS    added for these sources only
#   SOURCES  C++ or assembly (.S) files, absolute or from this folder
#   OF       libraries of the host build whose C++ sources are compiled again
# Objects go to <this build folder>/obj/<path from the source root>[-tag].o;
# MASK13_CROSS_SOURCES is set to the sources, absolute.
function(mask13_cross_objects target kind out)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "TAG" "FLAGS;SOURCES;OF")
  set(sources)
  foreach(source IN LISTS arg_SOURCES)
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND sources ${source})
  endforeach()
  foreach(library IN LISTS arg_OF)
    get_target_property(dir ${library} SOURCE_DIR)
    get_target_property(library_sources ${library} SOURCES)
    foreach(source IN LISTS library_sources)
      if(source MATCHES "\\.cpp$")
        get_filename_component(source ${source} ABSOLUTE BASE_DIR ${dir})
        list(APPEND sources ${source})
      endif()
    endforeach()
  endforeach()

  set(tag)
  if(arg_TAG)
    set(tag -${arg_TAG})
  endif()
  set(objects)
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    set(object ${CMAKE_CURRENT_BINARY_DIR}/obj/${relative}${tag}.o)
    set(flags ${MASK13_${kind}_FLAGS} -I${PROJECT_SOURCE_DIR} ${arg_FLAGS})
    if(relative IN_LIST MASK13_${kind}_FAST_SOURCES)
      list(APPEND flags ${MASK13_${kind}_FAST_FLAGS})
    endif()
    get_filename_component(dir ${object} DIRECTORY)
    add_custom_command(OUTPUT ${object}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${MASK13_CLANG} ${flags} -MD -MF ${object}.d -c ${source} -o ${object}
      DEPENDS ${source}
      DEPFILE ${object}.d
      COMMENT "Compiling ${relative} for ${kind}"
      VERBATIM COMMAND_EXPAND_LISTS)
    list(APPEND objects ${object})
  endforeach()

  if(NOT TARGET ${target})
    add_custom_target(${target})
  endif()
  target_sources(${target} PRIVATE ${objects})
  set(${out} ${objects} PARENT_SCOPE)
  set(MASK13_CROSS_SOURCES ${sources} PARENT_SCOPE)
endfunction()
