# Prints the size of the module and of the page (its HTML and its two
# scripts, as served) against their budgets, for the record, and the VGA
# monitor look's module, which only a page with &crt fetches; nothing is
# enforced.
#   cmake -DSITE=<build>/site -P sizes.cmake
foreach(entry "module:16384:mask13.wasm" "page:12288:index.html;page.js;effect.js")
  string(REPLACE ":" ";" entry "${entry}")
  list(POP_FRONT entry name budget)
  set(bytes 0)
  set(parts)
  foreach(file IN LISTS entry)
    file(SIZE ${SITE}/${file} size)
    math(EXPR bytes "${bytes} + ${size}")
    list(APPEND parts "${file} ${size}")
  endforeach()
  list(JOIN parts ", " parts)
  if(bytes GREATER budget)
    math(EXPR over "${bytes} - ${budget}")
    message("  the ${name}: ${bytes} bytes (${parts}), ${over} over its budget of ${budget}")
  else()
    message("  the ${name}: ${bytes} bytes (${parts}), within its budget of ${budget}")
  endif()
endforeach()
file(SIZE ${SITE}/scan_lines.wasm size)
message("  the VGA monitor look's module, fetched only with &crt: ${size} bytes (scan_lines.wasm)")
