# The dynamic loader binds each symbol a library refers to by walking the program's search scope
# from its start: the program, its direct dependencies in link order, then theirs. The engine's
# libraries bind about 72,000 symbols before main, most of them to themselves (one speech voice
# of the engine's binds 31,000 of its own), and those libraries lie deep in the scope. Naming the
# libraries that receive the most bindings first puts them at its front: the same libraries load,
# every symbol binds where it did, and the loader takes about half the time.
#
# The list is what scripts/startup_link_order.py reports for the client, most bound first. A
# library that the engine itself does not depend on is left out, so that no system loads more
# than it did; so is everything under a sanitizer, whose runtime must come first. The C and C++
# runtimes are never named: a library given before the program's objects settles their
# references before the linker reaches the static archives, and the program's own allocation
# functions (velmo/diag) would then never be linked in. `--against` in that script shows any
# symbol an order moves.
set(VELMO_STARTUP_BINDING_ORDER
    libflite_cmu_time_awb.so.1
    libjavascriptcoregtk-4.1.so.0
    libepoxy.so.0
    libglib-2.0.so.0
    libsqlite3.so.0
    libwebkit2gtk-4.1.so.0
    libgobject-2.0.so.0
    libgio-2.0.so.0
    libyuv.so.0
    libicuuc.so.72
    libflite.so.1
    libasound.so.2)

# The sonames of the libraries the engine loads, as the loader finds them here.
function(_velmo_engine_sonames out)
  set(engine ${WEBKIT_LINK_LIBRARIES})
  list(FILTER engine INCLUDE REGEX "libwebkit2gtk[^/]*$")
  set(${out} "" PARENT_SCOPE)
  if(NOT engine)
    return()
  endif()
  list(GET engine 0 engine)
  execute_process(COMMAND ldd "${engine}" OUTPUT_VARIABLE listing RESULT_VARIABLE failed
                  ERROR_QUIET)
  if(failed)
    return()
  endif()
  string(REGEX MATCHALL "[^\t\n ]+ => /" found "${listing}")
  list(TRANSFORM found REPLACE " => /$" "")
  execute_process(COMMAND readelf -d "${engine}" OUTPUT_VARIABLE dynamic ERROR_QUIET)
  if(dynamic MATCHES "Library soname: \\[([^]]+)\\]")
    list(APPEND found "${CMAKE_MATCH_1}")
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(velmo_order_startup_libraries target)
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize" OR CMAKE_EXE_LINKER_FLAGS MATCHES "-fsanitize")
    return()
  endif()
  _velmo_engine_sonames(loaded)
  set(names "")
  foreach(soname IN LISTS VELMO_STARTUP_BINDING_ORDER)
    if(soname IN_LIST loaded)
      list(APPEND names "-l:${soname}")
    endif()
  endforeach()
  if(NOT names)
    return()
  endif()
  # Link options come before the objects and libraries, so these are the first dependencies.
  target_link_options(${target} PRIVATE "LINKER:--push-state,--no-as-needed" ${names}
                      "LINKER:--pop-state")
endfunction()
