# Qt6::Charts. Debian's Qt Charts package finds itself only when the CMake files of Qt's
# OpenGL module (libqt6opengl6-dev) are there as well; without them the library and its
# headers are taken where they lie. Used by the build and by the installed package.
find_package(Qt6 QUIET COMPONENTS Charts)
if(NOT TARGET Qt6::Charts)
  find_package(Qt6 REQUIRED COMPONENTS Gui Widgets)
  get_target_property(qel_qt_includes Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
  find_library(QEL_QT6_CHARTS_LIBRARY Qt6Charts REQUIRED)
  find_path(QEL_QT6_CHARTS_INCLUDE_DIR QtCharts/QChart HINTS ${qel_qt_includes} REQUIRED)
  add_library(Qt6::Charts UNKNOWN IMPORTED)
  set_target_properties(Qt6::Charts PROPERTIES
    IMPORTED_LOCATION ${QEL_QT6_CHARTS_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES "${QEL_QT6_CHARTS_INCLUDE_DIR};${QEL_QT6_CHARTS_INCLUDE_DIR}/QtCharts"
    INTERFACE_LINK_LIBRARIES "Qt6::Widgets;Qt6::Gui")
endif()
