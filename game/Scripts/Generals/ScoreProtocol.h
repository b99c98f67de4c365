// The score server's protocol as the game speaks it: the forms of the six
// requests, the way a request is waited for, and the reading of replies.
// The pages that post and show rankings run these routines as their own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/platform/WebRequest.h"
#include "engine/ui/Sprite.h"

namespace velmora {

class ScoreProtocol {
 public:
  // One row of a ranking reply, as the game shows it.
  struct Row {
    std::string name;
    std::string avatar;  // "Null" when there is none
    std::string score;   // shown unchanged
  };
  // Race counters of a post: won, lost, broken off.
  struct Counters {
    int win = 0, lose = 0, fail = 0;
  };

  // The post's form; the race counters are `counters` (by default the
  // record's winNow, loseNow and failNow).
  static WebRequest::Form PostScoreForm(const std::string& deviceId);
  static WebRequest::Form PostScoreForm(const std::string& deviceId, const Counters& counters);
  static WebRequest::Form WorldForm();
  static WebRequest::Form CountryForm();
  static WebRequest::Form MultiplayerForm();
  static WebRequest::Form MissionsForm() { return {{"table", "MissionsPellor"}}; }
  static WebRequest::Form ChallengeForm() { return {{"table", "ChallengePellor"}}; }
  // The saved country code, or "Null".
  static std::string CountryCode();

  // Waits for a form request: polling steps of requestTime up to maxTime,
  // then simply until it has finished (the request is never cancelled).
  static Routine Wait(std::shared_ptr<WebRequest> request, float requestTime, float maxTime);

  // Posts the score and race counters; statusPost becomes true on "Done",
  // false on anything else. A device whose identifier reads "Null" never
  // posts and counts as posted.
  //
  // The race counters a post carries leave winNow, loseNow and failNow only
  // when the server has answered that post "Done"; races counted meanwhile
  // stay for the next post. The answer is settled even when the caller is
  // switched off before it arrives (its routine then ends unread), so a
  // post that reached the server is never sent again. Posts in flight
  // together each carry different races.
  static Routine PostScore(bool& statusPost);
  // Settles the answered posts: each frame, and before every post.
  static void SettlePosts();
  // Races carried by posts not answered yet.
  static Counters CountersInFlight();

  // Downloads the avatar picture of a ranking row's link and hands `use`
  // its bottom-left corner of at most 128 x 128 pixels (cropped, not
  // scaled) as a sprite. `use` is called only on success: never for a link
  // "Null" or empty, a failed request or bytes that are no picture, so a
  // failed download leaves the caller's image as it was. The sprite is kept
  // under the link in PictureSprites, so a table rebuilt again and again
  // reuses it; the routine stops, and `use` is not called, when its owner
  // is switched off.
  static Routine LoadAvatar(std::string url, std::function<void(Ref<Sprite>)> use);
  // Whether a row's avatar field is a link to download ("Null" or empty
  // is none).
  static bool IsAvatarLink(const std::string& url) { return !url.empty() && url != "Null"; }

  // Rows of a ranking reply, best first; false for "null" or an empty text
  // (no data: the caller keeps what it showed).
  static bool ParseRanking(const std::string& text, std::vector<Row>& rows);
  // The fields of a mission (6) or challenge (5) reply; false when the
  // reply is not exactly that.
  static bool ParseGoal(const std::string& text, size_t fieldCount, std::vector<std::string>& fields);
};

}  // namespace velmora
