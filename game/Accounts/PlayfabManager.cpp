/*
 * Drives the account forms, the name window, the status line and the leaderboard through
 * GameBackend's callbacks. A form request is refused while busy_ is set; otherwise Send sets it
 * and starts a timeout, and the success handler or OnError clears it. A sign-in stores the
 * player's id and name, opens the name window or the loading screen, and then sends a score left
 * waiting. Scores are saved to the preferences before they are sent and removed once the backend
 * has accepted them. Leaderboard requests do not set busy_, and both kinds fill the same rows.
 */
#include "game/Accounts/PlayfabManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/Device.h"
#include "engine/platform/GameBackend.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/GetCountryPlayer.h"
#include "game/Scripts/Generals/LanguageText.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/SaveLoadData.h"

namespace velmora {

namespace {

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kCyan{0, 1, 1, 1};
// How long errors and the empty-name notice stay; other messages stand until a new one replaces
// them.
constexpr float kMessageSeconds = 2.0f;

// Codes of the accounts service (server/accounts/AccountErrors.h) that the
// status line says in the player's language.
const std::vector<std::string>* KnownError(int code) {
  // The result is a phrase in all languages, which the caller still has to pass through Say. A
  // null result makes ErrorText fall back on the service's message. kNameTaken is not listed
  // because OnError handles it before asking for a text.
  switch (code) {
    case GameBackend::kUnreachable: return &AllLanguages::loginOffline;
    case 1001: return &AllLanguages::loginNoAccount;
    case 1002: return &AllLanguages::loginWrongPassword;
    case 1005: return &AllLanguages::loginEmailInvalid;
    case 1006: return &AllLanguages::loginEmailTaken;
    case 1007: return &AllLanguages::loginPasswordShort;
    case 1008: return &AllLanguages::loginNameInvalid;
    case GameBackend::kNotSignedIn: return &AllLanguages::loginNeedSignIn;
    case 1199: return &AllLanguages::loginTooMany;
    default: return nullptr;
  }
}

PreferenceStore& Prefs() { return SaveLoadData::Prefs(); }

}  // namespace

// Interface calls name their method by string, so a renamed member must keep its registered
// string. Autoplay also looks for "LoginWithGuest", "SubmitNameButton" and "ButtonOfflineClick".
void PlayfabManager::Reflect(TypeBuilder<PlayfabManager>& t) {
  t.Field<&PlayfabManager::MessageText>("MessageText");
  t.Field<&PlayfabManager::PlayerNameText>("PlayerNameText");
  t.Field<&PlayfabManager::EmailInput>("EmailInput");
  t.Field<&PlayfabManager::PasswordInput>("PasswordInput");
  t.Field<&PlayfabManager::NameInput>("NameInput");
  t.Field<&PlayfabManager::NameWindow>("NameWindow");
  t.Field<&PlayfabManager::LoadingScreen>("LoadingScreen");
  t.Field<&PlayfabManager::EmailScreen>("EmailScreen");
  t.Field<&PlayfabManager::RowTemplate>("RowTemplate");
  t.Field<&PlayfabManager::RowsParent>("RowsParent");
  t.Field<&PlayfabManager::LeaderboardPanel>("LeaderboardPanel");
  t.Field<&PlayfabManager::loggedInPlayfabId>("loggedInPlayfabId");
  t.Field<&PlayfabManager::listTextLabel>("listTextLabel");
  t.Field<&PlayfabManager::listPhraseLabel>("listPhraseLabel");
  t.Field<&PlayfabManager::listTextNote>("listTextNote");
  t.Field<&PlayfabManager::listPhraseNote>("listPhraseNote");
  t.Field<&PlayfabManager::buttonOffline>("buttonOffline");
  t.Field<&PlayfabManager::textLeaderboardNote>("textLeaderboardNote");
  t.Method<&PlayfabManager::RegisterButton>("RegisterButton");
  t.Method<&PlayfabManager::LoginButton>("LoginButton");
  t.Method<&PlayfabManager::ResetPasswordButton>("ResetPasswordButton");
  t.Method<&PlayfabManager::LoginWithGuest>("LoginWithGuest");
  t.Method<&PlayfabManager::LoginAsGuest>("LoginAsGuest");
  t.Method<&PlayfabManager::SubmitNameButton>("SubmitNameButton");
  t.Method<&PlayfabManager::ButtonOfflineClick>("ButtonOfflineClick");
  t.Method<&PlayfabManager::GetLeaderboard>("GetLeaderboard");
  t.Method<&PlayfabManager::GetLeaderboardAroundPlayer>("GetLeaderboardAroundPlayer");
  t.Method<&PlayfabManager::CloseLeaderboardPanel>("CloseLeaderboardPanel");
  t.Method<&PlayfabManager::Open_EmailScreen>("Open_EmailScreen");
  t.Method<&PlayfabManager::Close_EmailScreen>("Close_EmailScreen");
  t.Method<&PlayfabManager::ChangeAllLanguage>("ChangeAllLanguage");
}

void PlayfabManager::Awake() {
  // Kept for the rest of the game with the leaderboard panel under it; a
  // manager that was kept before gives way to this one.
  if (PlayfabManager* old = Instance.Get(); old && old != this) Destroy(old->gameObject());
  // Set while the old manager may still await destruction; the check in OnDestroy then keeps the
  // old one from clearing this new reference.
  Instance = this;
  // Only a root object is kept by itself; one with a parent shares its parent's lifetime.
  if (!gameObject()->transform()->parent()) DontDestroyOnLoad(gameObject());
}

void PlayfabManager::Start() {
  Instance = this;
  // The language index must be chosen before ChangeAllLanguage fills the labels with it.
  PickScreenLanguage();
  ChangeAllLanguage();
  // Stays hidden until OnError sees that the backend cannot be reached.
  Show(buttonOffline, false);
}

void PlayfabManager::Update() {
  if (Input::GetKeyDown(KeyCode::Escape) && Shown(EmailScreen)) Close_EmailScreen();
}

void PlayfabManager::OnDestroy() {
  // A manager that has already been replaced must leave its successor's reference alone.
  if (Instance.Get() == this) Instance = nullptr;
}

void PlayfabManager::PickScreenLanguage() {
  // "SaveCheckLanguage" equal to "1", also the default, means following the device's language; any
  // other value uses the saved code, or "EN" if none was saved.
  const auto& shorts = AllLanguages::listLangShort;
  std::string code = Prefs().GetString("SaveCheckLanguage", "1") == "1"
                         ? GetCountryPlayer::ToCountryCode(Device::SystemLanguage())
                         : Prefs().GetString("SaveSetLanguage", "EN");
  for (std::size_t i = 0; i < shorts.size(); ++i) {
    // The index is the code's position in the list, so a match on the third entry gives 2. An
    // unknown code leaves the index as it was.
    if (shorts[i] == code) Modules::indexLanguage = int(i);
  }
}

void PlayfabManager::ChangeAllLanguage() {
  auto apply = [](const std::vector<Ref<Text>>& texts, const std::vector<std::string>& phrases,
                  bool notes) {
    // Texts and phrases are paired by position, and the shorter list ends the loop: five texts
    // with four phrases leave the fifth text untouched.
    for (std::size_t i = 0; i < texts.size() && i < phrases.size(); ++i) {
      const std::vector<std::string>* phrase = AllLanguages::Find(phrases[i]);
      if (!phrase) {
        LogWarningOnce("account screen: no phrase \"" + phrases[i] + "\"");
        // An unknown phrase leaves its label as it is, and the remaining labels are still set.
        continue;
      }
      SetPhrase(texts[i].Get(), *phrase, notes);
    }
  };
  apply(listTextLabel, listPhraseLabel, false);
  apply(listTextNote, listPhraseNote, true);
}

std::string PlayfabManager::FieldText(const Ref<InputField>& field) const {
  InputField* f = field.Get();
  // A field that has gone with the screen reads as empty text.
  return f ? f->text : std::string();
}

// ---- the status line ----

void PlayfabManager::ShowMessage(const std::string& text, Color color) {
  // Off the account screen (a game over's post) there is no status line.
  Text* t = MessageText.Get();
  if (!t) return;
  Trace::Event("status-line", {{"text", text}});
  // Callers start the hide timer after ShowMessage, never before, because this step would cancel
  // it.
  if (hideRoutine_) {
    // A message that came later is not cleared by an earlier one's timer.
    StopCoroutine(hideRoutine_);
    hideRoutine_ = RoutineId{};
  }
  SetPhrase(t, text, true);
  t->color = color;
}

void PlayfabManager::ShowMessage(const std::vector<std::string>& phrase, Color color) {
  ShowMessage(Say(phrase), color);
}

// The caller must store the returned id in hideRoutine_, or a newer message could not cancel this
// timer.
Routine PlayfabManager::HideMessageAfterDelay(float delay) {
  co_await WaitForSeconds{delay};
  // The wait is over, so the id is dropped before a later message tries to stop a finished
  // routine.
  hideRoutine_ = RoutineId{};
  if (Text* t = MessageText.Get()) {
    t->text.clear();
    Trace::Event("status-line", {{"text", ""}});
  }
}

std::string PlayfabManager::ErrorText(const BackendError& error) {
  if (const std::vector<std::string>* phrase = KnownError(error.code)) return Say(*phrase);
  return error.message;
}

// ---- log-ins ----

void PlayfabManager::RegisterButton() {
  if (busy_) return;
  const std::string password = FieldText(PasswordInput);
  // Counted in characters, as the player typed them.
  long characters = 0;
  // Counts the UTF-8 bytes that do not continue a character (10xxxxxx). "é" is C3 A9: C3 counts
  // and A9 does not, so it is one character. "pässé" has seven bytes but five characters and is
  // refused.
  for (unsigned char c : password) characters += (c & 0xC0) != 0x80;
  if (characters < 6) {
    ShowMessage(AllLanguages::loginPasswordShort, kRed);
    return;
  }
  // Called only after the length check, so a refused password leaves busy_ clear and the form
  // usable.
  Send();
  GameBackend::RegisterWithEmail(
      FieldText(EmailInput), password,
      Answer(&PlayfabManager::OnRegisterSuccess), Answer(&PlayfabManager::OnError));
}

void PlayfabManager::LoginButton() {
  if (busy_) return;
  Send();
  GameBackend::LoginWithEmail(
      FieldText(EmailInput), FieldText(PasswordInput), true,
      Answer(&PlayfabManager::OnLoginSuccess), Answer(&PlayfabManager::OnError));
}

void PlayfabManager::ResetPasswordButton() {
  if (busy_) return;
  Send();
  GameBackend::SendRecoveryEmail(FieldText(EmailInput), Answer(&PlayfabManager::OnPasswordReset),
                                 Answer(&PlayfabManager::OnError));
}

void PlayfabManager::Send() {
  // Set before the request goes out, so that even an answer delivered during the call finds busy_
  // set and clears it for good.
  busy_ = true;
  // Each request takes a new number, which lets its timer tell it from later requests.
  StartCoroutine(WaitForAnswer(++attempt_));
}

Routine PlayfabManager::WaitForAnswer(unsigned attempt) {
  co_await WaitForSeconds{kAnswerSeconds};
  // Only the timer of the latest request may report a failure. If request 1 fails after 3 s and
  // request 2 starts at 4 s, timer 1 wakes at 8 s, finds attempt_ at 2 and ends; timer 2 can still
  // fire at 12 s.
  if (!busy_ || attempt != attempt_) co_return;
  BackendError e;
  e.code = GameBackend::kUnreachable;
  e.message = Say(AllLanguages::loginOffline);
  // The 8 s is written out here and has to follow kAnswerSeconds if that changes.
  e.report = "the accounts service gave no answer in 8 s";
  OnError(e);
}

void PlayfabManager::LoginWithGuest() { LoginAsGuest(""); }

// The argument is ignored: the account is found by the device's identifier, so both guest methods
// lead to the same log-in.
void PlayfabManager::LoginAsGuest(const std::string&) {
  if (busy_) return;
  Send();
  GameBackend::LoginWithCustomId(
      Device::DeviceUniqueIdentifier(), true, true,
      Answer(&PlayfabManager::OnLoginSuccess), Answer(&PlayfabManager::OnError));
}

void PlayfabManager::OnRegisterSuccess(const BackendLogin& result) {
  // A new account has no name yet: on the way in, the name window asks.
  OnLoginSuccess(result);
  // Comes after OnLoginSuccess, whose own "logged in" message it replaces.
  ShowMessage(AllLanguages::loginRegistered, kGreen);
}

void PlayfabManager::OnLoginSuccess(const BackendLogin& result) {
  busy_ = false;
  // ShowRows compares this id with each entry to colour the player's own row.
  loggedInPlayfabId = result.playerId;
  ShowMessage(AllLanguages::loginLoggedIn, kWhite);
  LogInfo("Successful login/account create!");
  // Without a profile the name counts as empty, which opens the name window instead of the loading
  // screen.
  std::string name = result.hasProfile ? result.displayName : std::string();
  if (name.empty()) {
    Show(NameWindow, true);
  } else {
    Show(LoadingScreen, true);
  }
  // Assigned even when empty, so the name of an account used before does not linger.
  PlayerName = name;
  SendPendingScore();
}

void PlayfabManager::OnPasswordReset() {
  busy_ = false;
  Text* t = MessageText.Get();
  // Keeps the colour the line already has. White is just a value for the call when there is no
  // label, and ShowMessage then shows nothing.
  ShowMessage(Say(AllLanguages::loginResetSent), t ? t->color : kWhite);
}

void PlayfabManager::ButtonOfflineClick() {
  // Signed out, as a guest of this device: the run's statistic waits in the
  // saved data for the next sign-in.
  if (busy_) return;
  // No request is sent and nothing is signed in; the game simply goes on.
  Show(LoadingScreen, true);
}

// ---- the name window ----

void PlayfabManager::SubmitNameButton() {
  if (busy_) return;
  const std::string name = FieldText(NameInput);
  // Spaces and tabs alone count as no name. Any other text is sent as typed, outer spaces
  // included.
  if (name.find_first_not_of(" \t") == std::string::npos) {
    ShowMessage(AllLanguages::loginNameEmpty, kRed);
    // Started after ShowMessage, which stops whatever timer is running.
    hideRoutine_ = StartCoroutine(HideMessageAfterDelay(kMessageSeconds));
    return;
  }
  Send();
  GameBackend::UpdateDisplayName(name, Answer(&PlayfabManager::OnDisplayNameUpdate),
                                 Answer(&PlayfabManager::OnError));
}

void PlayfabManager::OnDisplayNameUpdate(const std::string& name) {
  busy_ = false;
  LogInfo("Updated display name!");
  ShowMessage(AllLanguages::loginNameUpdated, kGreen);
  // The name the service kept (trimmed) is the player's name from now on,
  // so the name label shows it at once.
  PlayerName = name;
  Show(LoadingScreen, true);
  Show(NameWindow, false);
}

void PlayfabManager::OnError(const BackendError& error) {
  busy_ = false;
  // A taken name brings the name window back so that another can be entered; other errors only
  // change the status line.
  if (error.code == kNameTaken) {
    ShowMessage(AllLanguages::loginNameTaken, kRed);
    Show(NameWindow, true);
  } else {
    ShowMessage(ErrorText(error), kRed);
  }
  if (error.code == GameBackend::kUnreachable) Show(buttonOffline, true);
  // Without a status line, as after a game over, there is nothing to clear and no timer is
  // started.
  if (MessageText.Get()) hideRoutine_ = StartCoroutine(HideMessageAfterDelay(kMessageSeconds));
  LogWarning(error.report);
}

// ---- the statistic ----

void PlayfabManager::SendLeaderboard(int score) {
  // Kept first, so a run's coins are never lost between here and the answer.
  Prefs().SetString(kPendingScoreKey, std::to_string(score));
  // There is one waiting value, not a queue: a later run's score overwrites an earlier one that
  // was not sent.
  Prefs().Save();
  if (!GameBackend::SignedIn()) {
    LogInfo("not logged in: the run's coins wait for the next sign-in");
    return;
  }
  // Being static, this cannot use Answer, so the callbacks look up Instance when they run. If 120
  // is under way and a new run stores 200, the answer for 120 finds "200" and leaves it waiting. A
  // failure keeps the key for the next sign-in.
  GameBackend::UpdateStatistics(
      {{kStatistic, score}}, [score] {
        // A later run may have replaced the waiting value meanwhile.
        if (Prefs().GetString(kPendingScoreKey, "") == std::to_string(score)) {
          Prefs().DeleteKey(kPendingScoreKey);
          Prefs().Save();
        }
        OnLeaderboardUpdate();
      },
      [](const BackendError& e) {
        if (PlayfabManager* m = Instance.Get()) {
          m->OnError(e);
        } else {
          LogWarning(e.report);
        }
      });
}

void PlayfabManager::SendPendingScore() {
  if (!Prefs().HasKey(kPendingScoreKey)) return;
  const std::string value = Prefs().GetString(kPendingScoreKey, "");
  int score = 0;
  // At most ten characters, all digits, so stoll can neither throw nor overflow. Empty text or any
  // other character, a minus sign included, marks the value as unusable and it is deleted below.
  bool whole = !value.empty() && value.size() <= 10;
  for (char c : value) whole = whole && c >= '0' && c <= '9';
  // Ten digits can exceed an int: "9999999999" becomes 2147483647, while "120" stays 120.
  if (whole) score = int(std::min<long long>(std::stoll(value), 2147483647LL));
  if (!whole) {
    Prefs().DeleteKey(kPendingScoreKey);
    Prefs().Save();
    return;
  }
  // SendLeaderboard writes the number back in its plain form, so a stored "007" becomes "7" and
  // matches the comparison made when the answer arrives.
  SendLeaderboard(score);
}

void PlayfabManager::OnLeaderboardUpdate() { LogInfo("Successful leaderboard sent"); }

// ---- the leaderboard ----

void PlayfabManager::GetLeaderboard() {
  // The panel opens before the request, so the loading note is visible while the answer is
  // awaited.
  Show(LeaderboardPanel, true);
  if (Text* t = textLeaderboardNote.Get()) SetPhrase(t, AllLanguages::topLoading, true);
  GameBackend::GetLeaderboard(kStatistic, 0, kLeaderboardSize, Answer(&PlayfabManager::OnLeaderboardGet),
                              Answer(&PlayfabManager::OnLeaderboardError));
}

void PlayfabManager::GetLeaderboardAroundPlayer() {
  // Unlike GetLeaderboard, this does not open the panel; it only refills it.
  if (Text* t = textLeaderboardNote.Get()) SetPhrase(t, AllLanguages::topLoading, true);
  GameBackend::GetLeaderboardAroundPlayer(kStatistic, kLeaderboardSize,
                                          Answer(&PlayfabManager::OnLeaderboardAroundPlayerGet),
                                          Answer(&PlayfabManager::OnLeaderboardError));
}

void PlayfabManager::OnLeaderboardError(const BackendError& error) {
  // Written to the panel's note as well, since the status line used by OnError may be gone.
  if (Text* t = textLeaderboardNote.Get()) SetPhrase(t, ErrorText(error), true);
  OnError(error);
}

void PlayfabManager::OnLeaderboardGet(const std::vector<BackendEntry>& entries) {
  ShowRows(entries);
}

void PlayfabManager::OnLeaderboardAroundPlayerGet(const std::vector<BackendEntry>& entries) {
  ShowRows(entries);
}

void PlayfabManager::ShowRows(const std::vector<BackendEntry>& entries) {
  if (Text* t = textLeaderboardNote.Get()) {
    if (entries.empty()) {
      SetPhrase(t, AllLanguages::loginBoardEmpty, true);
    } else {
      // Rows have arrived, so the loading note or an earlier error is removed.
      t->text.clear();
    }
  }
  GameObject* parent = RowsParent.Get();
  // Without a parent for the rows, only the note is updated.
  if (!parent) return;
  Transform* rows = parent->transform();
  // Out of the parent at once, so the new rows are alone in it even before
  // the old ones are gone at the end of the frame.
  while (rows->childCount() > 0) {
    GameObject* old = rows->GetChild(0)->gameObject();
    // Detaching is what lowers childCount; with Destroy alone, which acts at the end of the frame,
    // the loop would not end.
    old->transform()->SetParent(nullptr, false);
    Destroy(old);
  }
  GameObject* templ = RowTemplate.Get();
  for (const BackendEntry& e : entries) {
    if (!templ) break;
    GameObject* row = Instantiate(templ, rows, false);
    // The copy is switched on explicitly, so the template itself can stay inactive in the scene.
    row->SetActive(true);
    std::vector<Text*> texts;
    row->GetComponentsInChildren<Text>(texts, true);
    // A player who never picked a name still has a row.
    const std::string name = e.displayName.empty() ? Say(AllLanguages::topNoName) : e.displayName;
    // Positions count from 0, so position 0 is shown as place 1. The log line below prints the raw
    // position.
    const std::string values[3] = {std::to_string(e.position + 1), name, std::to_string(e.value)};
    // Values go to the row's texts in the order they are found, so the template's first three must
    // be place, name and value; further texts keep their content.
    for (std::size_t i = 0; i < texts.size() && i < 3; ++i) {
      texts[i]->text = values[i];
      texts[i]->supportRichText = false;  // names are shown as typed
      if (e.playerId == loggedInPlayfabId) texts[i]->color = kCyan;
    }
    LogInfo("PLACE: " + std::to_string(e.position) + " | ID: " + e.playerId +
            " | VALUE: " + std::to_string(e.value));
  }
}

void PlayfabManager::CloseLeaderboardPanel() { Show(LeaderboardPanel, false); }

void PlayfabManager::Open_EmailScreen() { Show(EmailScreen, true); }

void PlayfabManager::Close_EmailScreen() { Show(EmailScreen, false); }

}  // namespace velmora
