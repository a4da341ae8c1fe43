# Makes effect.js small with esbuild, each program's reach (REACH, as
# mask13_web_reach writes it) baked in as REACH, an array by program number,
# under a temporary name until it is whole.
#   cmake -DESBUILD=esbuild -DREACH=reach.json -DIN=effect.js -DOUT=<site>/effect.js -P bake_reach.cmake
file(READ ${REACH} json)
string(JSON boxes GET "${json}" reach)
execute_process(
  COMMAND ${ESBUILD} --minify --format=iife --log-level=warning "--define:REACH=${boxes}" ${IN} --outfile=${OUT}.part
  RESULT_VARIABLE failed)
if(failed)
  file(REMOVE ${OUT}.part)
  message(FATAL_ERROR "esbuild failed on ${IN}")
endif()
file(RENAME ${OUT}.part ${OUT})
