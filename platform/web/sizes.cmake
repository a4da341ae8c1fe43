# Prints the size of each file of the site, for the record; nothing is enforced.
#   cmake -DSITE=<build>/site -P sizes.cmake
foreach(name mask13.wasm index.html)
  file(SIZE ${SITE}/${name} bytes)
  message("  ${name}: ${bytes} bytes")
endforeach()
