# JUCE, compiled once into one static library that the engine, the application, the tests and the
# benchmarks all link. The module targets are INTERFACE libraries: linking them PRIVATE compiles their
# sources here only; their include directories and definitions are handed on to users below.

find_package (JUCE 7.0.5 EXACT CONFIG REQUIRED)
find_package (PkgConfig REQUIRED)

pkg_check_modules (FERVALINE_SYSTEM_LIBS REQUIRED IMPORTED_TARGET
                   flac vorbis vorbisenc vorbisfile ogg libpng libjpeg zlib
                   freetype2 fontconfig alsa jack libcurl)

# Libraries the engine itself calls: time-stretching (Rubber Band), tempo detection (SoundTouch) and
# audio CDs (libcdio, with paranoia's checked reads for real drives).
pkg_check_modules (FERVALINE_ENGINE_LIBS REQUIRED IMPORTED_TARGET rubberband soundtouch
                   libcdio libcdio_cdda libcdio_paranoia)
find_package (Boost REQUIRED)

set (FERVALINE_JUCE_MODULES
     juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
     juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_processors juce_audio_utils
     juce_cryptography juce_dsp juce_opengl)

add_library (fervaline_juce STATIC)

set (FERVALINE_JUCE_DEFINITIONS
     JUCE_STANDALONE_APPLICATION=1
     JUCE_MODAL_LOOPS_PERMITTED=1
     JUCE_JACK=1
     JUCE_ALSA=1
     JUCE_USE_CURL=1
     JUCE_PLUGINHOST_VST3=1
     JUCE_PLUGINHOST_VST=0
     JUCE_WEB_BROWSER=0
     JUCE_USE_FLAC=1
     JUCE_USE_OGGVORBIS=1
     JUCE_USE_MP3AUDIOFORMAT=1
     JUCE_USE_LAME_AUDIO_FORMAT=1
     JUCE_INCLUDE_FLAC_CODE=0
     JUCE_INCLUDE_OGGVORBIS_CODE=0
     JUCE_INCLUDE_PNGLIB_CODE=0
     JUCE_INCLUDE_JPEGLIB_CODE=0
     JUCE_INCLUDE_ZLIB_CODE=0
     JUCE_DISPLAY_SPLASH_SCREEN=0
     JUCE_REPORT_APP_USAGE=0
     JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# Our code sees these; the toolkit's own sources see the same list with the web view switched on
# (below), so that turning it on changed the toolkit's compile lines once and ours not at all.
target_compile_definitions (fervaline_juce INTERFACE ${FERVALINE_JUCE_DEFINITIONS})

# The embedded web view (the marketplace's store, the mastering page) is WebKitGTK in a child
# process that the toolkit forks ("--juce-gtkwebkitfork-child", handled by its application base)
# and loads at run time. Only the toolkit's sources and our one wrapper (WebViewComponent.cpp)
# are built with it; the toolkit needs GTK's and WebKit's headers, nothing to link.
pkg_check_modules (FERVALINE_WEBVIEW_LIBS REQUIRED webkit2gtk-4.0 gtk+-3.0)
set (FERVALINE_JUCE_TOOLKIT_DEFINITIONS ${FERVALINE_JUCE_DEFINITIONS})
list (TRANSFORM FERVALINE_JUCE_TOOLKIT_DEFINITIONS REPLACE "^JUCE_WEB_BROWSER=0$" "JUCE_WEB_BROWSER=1")
target_compile_definitions (fervaline_juce PRIVATE ${FERVALINE_JUCE_TOOLKIT_DEFINITIONS})
target_include_directories (fervaline_juce SYSTEM PRIVATE ${FERVALINE_WEBVIEW_LIBS_INCLUDE_DIRS})

# The program's JACK client carries its name (a patchbay shows it); a second copy gets the server's
# "-01". Only the toolkit's own sources read it, so it stays out of the shared definitions.
target_compile_definitions (fervaline_juce PRIVATE "JUCE_JACK_CLIENT_NAME=\"Fervaline\"")

# LV2 is Linux's own plug-in format and takes the place of the VST (2) format, whose SDK is not
# available. Only the toolkit's sources need the flag: our code reaches LV2 through the format
# manager's default formats and never names the format's class, so the rest of the build (and its
# cache) stays as it was.
target_compile_definitions (fervaline_juce PRIVATE JUCE_PLUGINHOST_LV2=1)

# The LV2 libraries (lilv, serd, sord) are C sources compiled in their own unit (they clash with
# X11's names), and they print to stderr: once per plug-in on every rescan ("Reloading plugin").
# Their stderr goes through a filter that drops that noise and hands the rest to the program's log.
set_source_files_properties ("${JUCE_MODULES_DIR}/juce_audio_processors/juce_audio_processors_lv2_libs.cpp"
                             TARGET_DIRECTORY fervaline_juce
                             PROPERTIES COMPILE_OPTIONS "-include;${CMAKE_CURRENT_LIST_DIR}/juce/fervaline_LilvLogFilter.h")
target_sources (fervaline_juce PRIVATE "${CMAKE_CURRENT_LIST_DIR}/juce/fervaline_LilvLogFilter.cpp")

foreach (module IN LISTS FERVALINE_JUCE_MODULES)
    target_link_libraries (fervaline_juce PRIVATE juce::${module})
    target_include_directories (fervaline_juce SYSTEM INTERFACE
        $<TARGET_PROPERTY:juce::${module},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions (fervaline_juce INTERFACE
        $<TARGET_PROPERTY:juce::${module},INTERFACE_COMPILE_DEFINITIONS>)
endforeach()

target_link_libraries (fervaline_juce PUBLIC PkgConfig::FERVALINE_SYSTEM_LIBS GL rt dl pthread)
target_compile_options (fervaline_juce PRIVATE -w ${FERVALINE_SECTION_OPTIONS})
set_target_properties (fervaline_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
