# A Debian package of the program: `cpack` in the build folder writes
# corvane_<version>_<arch>.deb. The package holds what `cmake --install`
# installs (the program, its launcher, the .vrex file type and the icons),
# under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VERSION ${CORVANE_PROGRAM_VERSION})
set(CPACK_PACKAGE_VENDOR "Tarnwell Works")
set(CORVANE_PACKAGE_MAINTAINER "Corvane maintainers <maintainers@corvane.invalid>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT ${CORVANE_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CORVANE_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "encrypts and decrypts files with a password")
set(CPACK_PACKAGE_DESCRIPTION
"Corvane protects files with a password: pick files, type a password of 3 to
1,000 characters and encrypt them (name becomes name.vrex beside it and the
plain file goes) or decrypt them back. Every run writes a log. It works as a
desktop program, with a launcher and the .vrex file type, and from scripts
(corvane --encrypt, corvane --decrypt).")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links (SDL2, FreeType, fontconfig, zlib,
# libdeflate, ...) are read from the binary by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The icons, the window's own buttons among them, are glyphs of the Font
# Awesome font, which the binary finds through fontconfig and does not link,
# so dpkg-shlibdeps cannot see it. The text font needs no entry: fontconfig's
# own package brings DejaVu. CPack adds the libraries read from the binary to
# this list.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-font-awesome")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

# Installed below DESTDIR with the prefix /usr, whatever prefix the build
# folder was set up with. With DESTDIR set the install leaves the desktop's
# MIME, launcher and icon caches alone: dpkg's triggers of shared-mime-info,
# desktop-file-utils and the icon theme refresh them on the target machine,
# and the caches must not be shipped in the package.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Debian's folders are 0755 whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

include(CPack)

# A portable build (tools/portable.sh) runs from a folder that carries the
# libraries a bare desktop may lack in lib/ beside the program. The search
# path is DT_RPATH, not RUNPATH: a RUNPATH serves only the program's own
# dependencies, while the bundled libraries need their dependencies (SDL2_image's
# libpng and libtiff, fontconfig's libexpat) and the modules SDL opens at run
# time found in the same folder.
option(CORVANE_PORTABLE "Build the program to find its libraries in lib/ beside it" OFF)
if(CORVANE_PORTABLE)
  set_target_properties(corvane PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN/lib")
  target_link_options(corvane PRIVATE "LINKER:--disable-new-dtags")
endif()
