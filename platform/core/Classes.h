#pragma once
// The object half of the platform core in one include: the component model, streams, lists,
// colours and file helpers.
#include "platform/core/Colors.h"
#include "platform/core/Component.h"
#include "platform/core/Files.h"
#include "platform/core/Lists.h"
#include "platform/core/Streams.h"
