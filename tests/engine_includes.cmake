# Fails when a file of the engine, of a program or of their registry includes
# anything but their own headers and <stdint.h>: the engine reaches the
# machine only through platform.h.
file(GLOB_RECURSE sources ${ROOT}/engine/*.h ${ROOT}/engine/*.cpp ${ROOT}/envface/*.h
     ${ROOT}/envface/*.cpp ${ROOT}/litface/*.h ${ROOT}/litface/*.cpp ${ROOT}/depthface/*.h
     ${ROOT}/depthface/*.cpp ${ROOT}/programs/*.h ${ROOT}/programs/*.cpp)
set(bad "")
foreach(f ${sources})
  file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${includes})
    if(NOT line MATCHES "#[ \t]*include[ \t]+(<stdint\\.h>|\"(engine|envface|litface|depthface|programs)/[a-z_]+\\.h\")")
      list(APPEND bad "${f}: ${line}")
    endif()
  endforeach()
endforeach()
if(bad)
  string(REPLACE ";" "\n" bad "${bad}")
  message(FATAL_ERROR "the engine includes outside headers:\n${bad}")
endif()
