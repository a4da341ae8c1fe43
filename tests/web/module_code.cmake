# Fails when the web module holds a floating-point instruction (any f32. or
# f64. operation, or a conversion to or from one) or imports anything: it
# computes in integers and needs nothing of the page but its calls.
#   cmake -DOBJDUMP=wasm-objdump -DMODULE=mask13.wasm [-DLEAST=n] -P module_code.cmake
# LEAST: the fewest instructions a whole module has (1000 by default), so
# that a listing cut short does not pass.
if(NOT LEAST)
  set(LEAST 1000)
endif()
execute_process(COMMAND ${OBJDUMP} -d ${MODULE} OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -d failed on ${MODULE}")
endif()
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(count 0)
set(bad "")
foreach(line ${lines})
  # " 000123: 20 00  | local.get 0": the instruction follows the bar
  if(NOT line MATCHES "^ *[0-9a-f]+:[0-9a-f ]*\\| *(.*)$")
    continue()
  endif()
  math(EXPR count "${count} + 1")
  if(CMAKE_MATCH_1 MATCHES "(^|[^a-z0-9])f(32|64)")
    list(APPEND bad "${line}")
  endif()
endforeach()
if(count LESS LEAST)
  message(FATAL_ERROR "only ${count} instructions found in ${MODULE}")
endif()
if(bad)
  string(REPLACE ";" "\n" bad "${bad}")
  message(FATAL_ERROR "floating point in the web module:\n${bad}")
endif()
execute_process(COMMAND ${OBJDUMP} -x -j Import ${MODULE} OUTPUT_VARIABLE imports ERROR_VARIABLE ignored)
if(imports MATCHES "Import\\[")
  message(FATAL_ERROR "the web module imports something:\n${imports}")
endif()
message(STATUS "${count} instructions, none of them floating point; no imports")
