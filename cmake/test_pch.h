// The test programs' precompiled header: the project's, GoogleTest, GoogleMock, QtTest and the
// shared test fixtures.
#pragma once
#ifdef __cplusplus
#include "pch.h"

#include <QSignalSpy>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CatalogueRows.h"
#include "Modal.h"
#include "ProgramFolder.h"
#include "QtPrinters.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#endif
