# The libraries of the Windows build: static archives cross-built into the
# folder TAMSOREL_WIN_SYSROOT (scripts/windows/deps.sh), under the names the
# Linux build gets from pkg-config, so that every target links alike.
if(NOT TAMSOREL_WIN_SYSROOT)
  message(FATAL_ERROR "TAMSOREL_WIN_SYSROOT must name the folder scripts/windows/deps.sh built the libraries into")
endif()

# A program without Qt stands alone, MinGW's C and C++ runtime linked in: no
# DLL to ship beside the console and the tests. Those with Qt (property
# SHARED_RUNTIME) use the runtime DLLs that Qt's own DLLs use, so that one
# C++ runtime serves the process.
add_link_options("$<$<NOT:$<BOOL:$<TARGET_PROPERTY:SHARED_RUNTIME>>>:-static>")
# off_t is 32 bits in MinGW's C library unless asked: the .xlsx writer's spool
# seeks past 2 GB.
add_compile_definitions(_FILE_OFFSET_BITS=64 UNICODE _UNICODE)
# GCC 12 warns of overlapping copies inside std::string at -O3 where there are
# none (its bug 105651).
add_compile_options(-Wno-restrict)

function(sysroot_library target lib header)
  find_library(${target}_archive NAMES lib${lib}.a REQUIRED)
  find_path(${target}_include ${header} REQUIRED PATH_SUFFIXES ${ARGN})
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${${target}_archive}"
                                             INTERFACE_INCLUDE_DIRECTORIES "${${target}_include}")
endfunction()

sysroot_library(PkgConfig::LIBXML2 xml2 libxml/parser.h libxml2)
# A static libxml2 must not declare its functions as imported from a DLL; it
# uses the sockets library for its (unused) network code.
set_property(TARGET PkgConfig::LIBXML2 APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS LIBXML_STATIC)
set_property(TARGET PkgConfig::LIBXML2 APPEND PROPERTY INTERFACE_LINK_LIBRARIES ws2_32)
sysroot_library(PkgConfig::NETTLE nettle nettle/md5.h)
sysroot_library(PkgConfig::ISAL isal isa-l.h)
find_package(ZLIB REQUIRED)

# libzip writes the tests' .xlsx packages; without it those tests are left out.
find_library(libzip_archive NAMES libzip.a)
find_path(libzip_include zip.h)
if(libzip_archive AND libzip_include)
  # Imported as the archive it is, so that zlib, which it needs, is linked
  # after it. A static libzip must not declare its functions as imported from
  # a DLL; it draws random names for its temporary files from advapi32.
  add_library(PkgConfig::LIBZIP STATIC IMPORTED)
  set_target_properties(PkgConfig::LIBZIP PROPERTIES IMPORTED_LOCATION "${libzip_archive}"
                                                     INTERFACE_LINK_LIBRARIES "ZLIB::ZLIB;advapi32"
                                                     INTERFACE_INCLUDE_DIRECTORIES "${libzip_include}"
                                                     INTERFACE_COMPILE_DEFINITIONS ZIP_STATIC)
endif()
