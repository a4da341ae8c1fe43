# Makes effect.js small with esbuild, each program's reach (REACH.json, as
# mask13_web_reach writes it, by name in the programs' order) baked in as
# REACH, an array by program number, under a temporary name until it is whole.
#   cmake -DESBUILD=esbuild -DREACH=reach.json -DIN=effect.js -DOUT=<site>/effect.js -P bake_reach.cmake
file(READ ${REACH} json)
string(JSON count LENGTH "${json}")
set(boxes)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name MEMBER "${json}" ${i})
  string(JSON type TYPE "${json}" ${name})
  if(type STREQUAL "NULL")
    list(APPEND boxes null)
  else()
    set(box)
    foreach(k RANGE 3)
      string(JSON v GET "${json}" ${name} ${k})
      list(APPEND box ${v})
    endforeach()
    list(JOIN box "," box)
    list(APPEND boxes "[${box}]")
  endif()
endforeach()
list(JOIN boxes "," boxes)
execute_process(
  COMMAND ${ESBUILD} --minify --format=iife --log-level=warning "--define:REACH=[${boxes}]" ${IN} --outfile=${OUT}.part
  RESULT_VARIABLE failed)
if(failed)
  file(REMOVE ${OUT}.part)
  message(FATAL_ERROR "esbuild failed on ${IN}")
endif()
file(RENAME ${OUT}.part ${OUT})
