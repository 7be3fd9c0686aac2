# The audio tests decode the built ringtones through the decoder module.
add_dependencies(pellimore_tests pellimore_ringtones pellimore_decoder)
