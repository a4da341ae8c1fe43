# cmake -DSOURCE=file -DOUTPUT=file.gz -DGZIP=gzip -P gzip.cmake: OUTPUT is SOURCE
# compressed with the best compression and no name or time stored, written
# under a temporary name first, so that a failed run leaves no OUTPUT. No
# shell comes between, so the paths may hold any character.
execute_process(COMMAND "${GZIP}" -9n -c "${SOURCE}"
  OUTPUT_FILE "${OUTPUT}.part" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}.part")
  message(FATAL_ERROR "gzip ${SOURCE}: ${status}")
endif()
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
