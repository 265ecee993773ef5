#pragma once

namespace trovela {}
