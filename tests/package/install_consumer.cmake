# The package test's set-up, run with cmake -P: installs the built tree BUILD under PREFIX and
# configures and builds the consumer project CONSUMER_SOURCE against it in CONSUMER_BUILD, both
# from scratch. The consumer takes the compiler, build type and flags of the tree.
foreach(var BUILD PREFIX CONSUMER_SOURCE CONSUMER_BUILD GENERATOR CXX BUILD_TYPE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "install_consumer.cmake needs -D${var}=...")
  endif()
endforeach()

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc})")
  endif()
endfunction()

file(REMOVE_RECURSE ${PREFIX} ${CONSUMER_BUILD})
run("installing ${BUILD}" ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX})
# Only the installed tree may answer find_package and pkg-config.
set(ENV{PKG_CONFIG_PATH} "")
run("configuring the consumer" ${CMAKE_COMMAND} -S ${CONSUMER_SOURCE} -B ${CONSUMER_BUILD}
    -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
run("building the consumer" ${CMAKE_COMMAND} --build ${CONSUMER_BUILD})
