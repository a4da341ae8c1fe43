# Builds the web module a second time, from a copy of its sources in another
# folder into yet another, and fails unless the result has the bytes of the
# build's own: no path, folder or time gets into the module.
#   cmake -DCXX=clang++-14 -DLD=wasm-ld-14 "-DFLAGS=a|b" "-DLDFLAGS=a|b" -DOPT=wasm-opt "-DOPTFLAGS=a|b"
#         -DROOT=<sources>
#         "-DSOURCES=a.cpp|b.cpp" -DMODULE=<the build's module> -DWORK=<scratch folder>
#         -P same_bytes.cmake
foreach(list FLAGS LDFLAGS OPTFLAGS SOURCES)
  string(REPLACE "|" ";" ${list} "${${list}}")
endforeach()
set(copy ${WORK}/elsewhere/src)
set(objects ${WORK}/elsewhere/objects)
file(REMOVE_RECURSE ${WORK}/elsewhere)
file(MAKE_DIRECTORY ${objects})
# Every folder that holds a source, with the headers beside it.
set(folders)
foreach(source ${SOURCES})
  get_filename_component(folder ${source} DIRECTORY)
  file(RELATIVE_PATH folder ${ROOT} ${folder})
  list(APPEND folders ${folder})
endforeach()
list(REMOVE_DUPLICATES folders)
foreach(path ${folders})
  get_filename_component(parent ${copy}/${path} DIRECTORY)
  file(COPY ${ROOT}/${path} DESTINATION ${parent})
endforeach()

set(linked "")
foreach(source ${SOURCES})
  file(RELATIVE_PATH relative ${ROOT} ${source})
  string(REPLACE "/" "_" object ${relative})
  execute_process(COMMAND ${CXX} ${FLAGS} -I${copy} -c ${copy}/${relative} -o ${objects}/${object}.o
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "compiling the copy of ${relative} failed")
  endif()
  list(APPEND linked ${objects}/${object}.o)
endforeach()
execute_process(COMMAND ${LD} ${LDFLAGS} -o ${WORK}/elsewhere/linked.wasm ${linked} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "linking the second module failed")
endif()
execute_process(COMMAND ${OPT} ${OPTFLAGS} ${WORK}/elsewhere/linked.wasm -o ${WORK}/elsewhere/mask13.wasm
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "optimising the second module failed")
endif()

file(SHA256 ${MODULE} built)
file(SHA256 ${WORK}/elsewhere/mask13.wasm again)
if(NOT built STREQUAL again)
  message(FATAL_ERROR "the module built in ${WORK}/elsewhere differs from ${MODULE}")
endif()
file(SIZE ${MODULE} bytes)
message(STATUS "both builds: ${bytes} bytes, sha256 ${built}")
file(REMOVE_RECURSE ${WORK}/elsewhere)
