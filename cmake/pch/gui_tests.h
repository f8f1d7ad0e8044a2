// Everything the window tests share: Qt Widgets, Qt Test, the chart library and GoogleTest.
#pragma once
#include "qt_widgets.h"
#include <QSignalSpy>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
