// SPDX-License-Identifier: GPL-3.0-or-later
// Which of RtAudio's stream errors cut the output off: its writes failing is a
// loss, an underrun (told in nearly the same words) only an xrun.
#include <gtest/gtest.h>

#include <string>

#include "audio/output/rtaudio/RtAudioErrors.h"

namespace tessarine {
namespace {

struct Case {
  RtAudioError::Type type;
  const char* message;  // as RtAudio 5 words it
  bool loss;
};

TEST(RtAudioErrors, AWriteThatFailsIsALossAnUnderrunIsNot) {
  const Case cases[] = {
      // Raised as warnings from the stream's loop, which then goes on trying.
      {RtAudioError::WARNING, "RtApiAlsa::callbackEvent: audio write error, underrun.", false},
      {RtAudioError::WARNING, "RtApiAlsa::callbackEvent: audio write error, No such device.", true},
      {RtAudioError::WARNING, "RtApiAlsa::callbackEvent: error, current state is DISCONNECTED, No such device.", true},
      {RtAudioError::WARNING, "RtApiPulse::callbackEvent: audio write error, Connection terminated.", true},
      {RtAudioError::WARNING, "RtApiPulse::callbackEvent(): the stream is closed ... this shouldn't happen!", true},
      {RtAudioError::SYSTEM_ERROR, "RtApiPulse::callbackEvent: audio write error, Connection terminated.", true},
      {RtAudioError::DRIVER_ERROR, "RtApiAlsa::callbackEvent: audio write error, Input/output error.", true},
      // Only the type says a debug warning is nothing, whatever its words.
      {RtAudioError::DEBUG_WARNING, "RtApiAlsa::callbackEvent: audio write error, No such device.", false},
      {RtAudioError::DEBUG_WARNING, "RtApiAlsa::callbackEvent: audio write error, underrun.", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsStreamLoss(c.type, c.message), c.loss) << "type " << c.type << ": " << c.message;
}

}  // namespace
}  // namespace tessarine
