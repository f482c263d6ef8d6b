# Installs the engine and the SDL2 platform as one CMake package:
#   find_package(SpriteFont REQUIRED)
#   target_link_libraries(app PRIVATE SpriteFont::platform)   # or SpriteFont::engine alone
#   target_link_libraries(app PRIVATE SpriteFont::bmfont)     # LoadBMFont
#   target_link_libraries(app PRIVATE SpriteFont::shaping)    # EnableSpriteFontShaping
#   target_link_libraries(app PRIVATE SpriteFont::face)       # LoadSpriteFontFace
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Every installed header lives in one prefixed folder and the include path
# points above it: a game writes <spritefont/sprite_font.h>,
# <spritefont/platform.h>, and no unprefixed name of ours can clash with its
# own. Installed headers that include each other do it with quotes, relative
# to their own folder.
set(spritefont_include_dir ${CMAKE_INSTALL_INCLUDEDIR}/spritefont)
set(spritefont_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/SpriteFont)

target_include_directories(spritefont_platform PUBLIC $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_include_directories(spritefont_platform_io PUBLIC $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
# The engine's public headers are exactly its include folder; the headers
# beside its sources are its own and are not installed.
file(GLOB spritefont_engine_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/engine/include/spritefont/*.h)
set_target_properties(spritefont_engine PROPERTIES EXPORT_NAME engine
                      PUBLIC_HEADER "${spritefont_engine_headers}")
set_target_properties(spritefont_platform PROPERTIES EXPORT_NAME platform)
# Installed under the codec's first name, which programs link.
set_target_properties(spritefont_platform_io PROPERTIES EXPORT_NAME png)

# BMFont fonts at run time (LoadBMFont), where libpng is found; the loader
# is built on the toolkit's BMFont reader, which comes along.
set(spritefont_installed spritefont_engine spritefont_platform_io spritefont_platform)
if(TARGET spritefont_bmfont)
  target_include_directories(spritefont_bmfont PUBLIC $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  list(APPEND spritefont_installed spritefont_toolkit spritefont_bmfont)
endif()
# Shaping through HarfBuzz (EnableSpriteFontShaping), where it was built.
if(TARGET spritefont_shaping)
  target_include_directories(spritefont_shaping PUBLIC $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  list(APPEND spritefont_installed spritefont_shaping)
endif()
# Faces at run time (LoadSpriteFontFace), where FreeType is found.
if(TARGET spritefont_face)
  target_include_directories(spritefont_face PUBLIC $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  list(APPEND spritefont_installed spritefont_face)
  set(SPRITEFONT_FACE_INSTALLED TRUE)
else()
  set(SPRITEFONT_FACE_INSTALLED FALSE)
endif()
install(TARGETS ${spritefont_installed} EXPORT SpriteFontTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        PUBLIC_HEADER DESTINATION ${spritefont_include_dir})
install(FILES
          ${PROJECT_SOURCE_DIR}/platform/platform.h
          ${PROJECT_SOURCE_DIR}/platform/png_codec.h
          ${PROJECT_SOURCE_DIR}/platform/sdl_renderer_screen.h
          ${PROJECT_SOURCE_DIR}/platform/session.h
          ${PROJECT_SOURCE_DIR}/platform/sprite_font_icons.h
        DESTINATION ${spritefont_include_dir})
# The demonstration's font, so that programs have one to start with.
install(FILES ${PROJECT_SOURCE_DIR}/demo/demo_font.sf3d DESTINATION ${CMAKE_INSTALL_DATADIR}/spritefont)
foreach(tool spritefont_make spritefont_inspect spritefont_capture)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

install(EXPORT SpriteFontTargets NAMESPACE SpriteFont:: DESTINATION ${spritefont_cmake_dir})

set(SPRITEFONT_DEMO_FONT_INSTALLED ${CMAKE_INSTALL_DATADIR}/spritefont/demo_font.sf3d)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/SpriteFontConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/SpriteFontConfig.cmake
                              INSTALL_DESTINATION ${spritefont_cmake_dir}
                              PATH_VARS SPRITEFONT_DEMO_FONT_INSTALLED)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/SpriteFontConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/SpriteFontConfig.cmake ${PROJECT_BINARY_DIR}/SpriteFontConfigVersion.cmake
        DESTINATION ${spritefont_cmake_dir})
