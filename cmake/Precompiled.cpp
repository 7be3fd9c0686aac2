// The translation unit that compiles the shared precompiled header (see Precompiled.cmake); it holds nothing.
