# Runs mask13_bench briefly: the four measures of every program and one step
# benchmark. Fails unless the step benchmark reports and the last six lines
# are "ratio PROGRAM frame R" and "ratio PROGRAM startup R" for each of
# PROGRAMS in turn, R a number with two decimals.
#   cmake -DBENCH=path/to/mask13_bench "-DPROGRAMS=envface;litface;depthface" -P bench_report.cmake
execute_process(
  COMMAND ${BENCH} --benchmark_min_time=0.01
          "--benchmark_filter=/(frame|frame_floor|startup|startup_floor)$|^litface/step/SortFaces"
  OUTPUT_VARIABLE report RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "mask13_bench exited with ${result}:\n${report}")
endif()
if(NOT report MATCHES "\nlitface/step/SortFaces[^\n]*manual_time")
  message(FATAL_ERROR "no report of litface/step/SortFaces:\n${report}")
endif()
string(REGEX REPLACE "\n$" "" report "${report}")
string(REPLACE "\n" ";" lines "${report}")
list(LENGTH lines count)
if(count LESS 6)
  message(FATAL_ERROR "the report is shorter than six lines:\n${report}")
endif()
math(EXPR first "${count} - 6")
list(SUBLIST lines ${first} 6 last)
set(expected "")
foreach(program ${PROGRAMS})
  foreach(measure frame startup)
    list(APPEND expected "ratio ${program} ${measure} ")
  endforeach()
endforeach()
foreach(i RANGE 5)
  list(GET last ${i} line)
  list(GET expected ${i} start)
  string(LENGTH "${start}" length)
  string(SUBSTRING "${line}" 0 ${length} head)
  string(SUBSTRING "${line}" ${length} -1 value)
  if(NOT head STREQUAL start OR NOT value MATCHES "^[0-9]+\\.[0-9][0-9]$")
    message(FATAL_ERROR "line ${i} of the last six is \"${line}\", not \"${start}R\"")
  endif()
endforeach()
