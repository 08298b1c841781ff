# The Debian package, made by `cpack` in the build folder from the install rules (scripts/package).
# Its dependencies are read from the libraries the programs link, by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bopwell)
set(CPACK_PACKAGE_VENDOR Bopwell)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tap the desk to play percussion samples")
# Wrapped and split into paragraphs by hand: the control file keeps the lines as they are.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Bopwell turns a laptop's built-in motion sensor into a percussion trigger:"
  "tap the desk the laptop stands on and it plays a sample, within milliseconds."
  "It comes with nine sample packs, opens your own samples and .bopwellpack"
  "files, and learns the surface it stands on in a short calibration."
  ""
  "On Linux it reads the laptop's accelerometer through the kernel's IIO"
  "interface; a udev rule lets the logged-in user do so. Where there is none,"
  "Bopwell plays a virtual desk, tapped with the keys 1 to 9 and the mouse."
  ""
  "The package also holds bopwell-cli, which runs the same engine without a"
  "window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Bopwell maintainers <maintainers@bopwell.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# JUCE opens the X libraries at run time rather than linking them, so dpkg-shlibdeps cannot see
# them; it adds what it finds to these. Without libX11 and libXext the window cannot open; the
# others give cursors, several displays and their changes.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libxcursor1, libxinerama1, libxrandr2")
# JUCE opens the JACK library only when it is there, too.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libjack-jackd2-0 | libjack0")
# cpack installs into its staging folder without building everything first (tests and benchmarks
# included); scripts/package builds the bopwell-installable target before it.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
