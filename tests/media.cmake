# The media tests write PNG and JPEG files of their own, and read contacts through the contacts module.
target_link_libraries(pellimore_tests PRIVATE PkgConfig::PNG PkgConfig::TURBOJPEG)
add_dependencies(pellimore_tests pellimore_contacts)
