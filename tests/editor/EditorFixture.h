/*
 * Gives each test an EditorRig's members through a gtest fixture.
 */
#pragma once

#include "EditorRig.h"

#include <gtest/gtest.h>

struct EditorFixture : public testing::Test, public EditorRig
{
};
