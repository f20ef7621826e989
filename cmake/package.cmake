# What `cmake --install` puts in place: the two libraries with their CMake package
# (vapron::vapron, vapron::vapron_static) and pkg-config file, the public headers below
# include/vapron, the fluid library in share/vapron/fluids. host/ installs vapron-run.
include(CMakePackageConfigHelpers)

set(VAPRON_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/vapron)
set(VAPRON_INSTALL_FLUIDDIR ${CMAKE_INSTALL_DATADIR}/vapron/fluids)

install(TARGETS vapron vapron_static EXPORT vapronTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT vapronTargets NAMESPACE vapron:: DESTINATION ${VAPRON_INSTALL_CMAKEDIR})

foreach(header IN LISTS VAPRON_PUBLIC_HEADERS)
  get_filename_component(dir ${header} DIRECTORY)
  install(FILES ${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vapron/${dir})
endforeach()

file(GLOB VAPRON_FLUID_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fluids/*.fld
     ${CMAKE_SOURCE_DIR}/fluids/*.mix ${CMAKE_SOURCE_DIR}/fluids/HMX.bnc)
install(FILES ${VAPRON_FLUID_FILES} DESTINATION ${VAPRON_INSTALL_FLUIDDIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/vapronConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/vapronConfig.cmake
                              INSTALL_DESTINATION ${VAPRON_INSTALL_CMAKEDIR})
# Before 1.0 a minor version may change the interface.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/vapronConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/vapronConfig.cmake ${CMAKE_BINARY_DIR}/vapronConfigVersion.cmake
        DESTINATION ${VAPRON_INSTALL_CMAKEDIR})

# The pkg-config file finds the prefix from its own place, so the tree may be installed
# under any --prefix.
set(VAPRON_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH VAPRON_PC_TO_PREFIX /${VAPRON_PC_DIR} /)
string(REGEX REPLACE "/$" "" VAPRON_PC_TO_PREFIX ${VAPRON_PC_TO_PREFIX})
configure_file(${CMAKE_CURRENT_LIST_DIR}/vapron.pc.in ${CMAKE_BINARY_DIR}/vapron.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/vapron.pc DESTINATION ${VAPRON_PC_DIR})
