# cmake -DFILE=F -DLIMIT=BYTES -P check-size.cmake: F exists and is at most BYTES long.
if(NOT EXISTS "${FILE}")
  message(FATAL_ERROR "SET-UP FAILED: ${FILE} has not been built")
endif()
file(SIZE "${FILE}" size)
message(STATUS "${FILE}: ${size} bytes (at most ${LIMIT})")
if(size GREATER LIMIT)
  message(FATAL_ERROR "${FILE} is ${size} bytes, more than ${LIMIT}")
endif()
