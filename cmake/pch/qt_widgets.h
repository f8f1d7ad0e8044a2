// Qt Widgets and the chart library for the windows: by far the largest headers of the build.
#pragma once
#include "std.h"
#include <QtCore>
#include <QtGui>
#include <QtWidgets>
#include <qcustomplot.h>
