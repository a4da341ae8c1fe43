# Prints the size of each file of the site against its budget, for the
# record; nothing is enforced.
#   cmake -DSITE=<build>/site -P sizes.cmake
foreach(entry mask13.wasm:16384 index.html:12288)
  string(REPLACE ":" ";" entry ${entry})
  list(GET entry 0 name)
  list(GET entry 1 budget)
  file(SIZE ${SITE}/${name} bytes)
  if(bytes GREATER budget)
    math(EXPR over "${bytes} - ${budget}")
    message("  ${name}: ${bytes} bytes, ${over} over its budget of ${budget}")
  else()
    message("  ${name}: ${bytes} bytes, within its budget of ${budget}")
  endif()
endforeach()
