# cmake -DDIR=tests/web [-DNPM=npm] -P npm-ci.cmake: the browser tests' npm
# packages in DIR/node_modules exactly as DIR/package-lock.json has them
# (npm ci, no install scripts: no package may download a browser), unless
# they already are, as a stamp newer than the lock says.
set(stamp "${DIR}/node_modules/.bandas-npm-ci")
if(EXISTS "${stamp}" AND NOT "${DIR}/package-lock.json" IS_NEWER_THAN "${stamp}")
  message("npm packages in ${DIR}: as the lock has them")
  return()
endif()
if(NOT NPM)
  find_program(NPM npm)
endif()
if(NOT NPM)
  message(FATAL_ERROR "SET-UP FAILED: npm is not installed (tools/dev setup installs it)")
endif()
message("npm ci in ${DIR}")
execute_process(COMMAND "${NPM}" ci --ignore-scripts --no-audit --no-fund --loglevel=error
                WORKING_DIRECTORY "${DIR}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "SET-UP FAILED: npm ci in ${DIR} ended with ${status}")
endif()
file(TOUCH "${stamp}")
