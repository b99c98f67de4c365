// The account screen's manager: e-mail registration and log-in, the guest
// log-in with the device's identifier, the recovery mail, the name window,
// the status line and the leaderboard of the statistic "Score". It talks to
// the game's accounts backend through GameBackend (engine/platform).
//
// Its object outlives the account screen (it is kept across scene loads
// with the leaderboard panel under it), so that the game over can send the
// run's coins and the menu's name label can open the leaderboard. What
// belongs to the screen alone (the form, the status line, the name window)
// is gone with the screen, and those references then read as none.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class InputField;
class Text;
struct BackendError;
struct BackendLogin;
struct BackendEntry;

class PlayfabManager : public Component {
 public:
  // The manager that started last.
  static inline Ref<PlayfabManager> Instance;

  Ref<Text> MessageText;
  Ref<Text> PlayerNameText;  // not written by code
  Ref<InputField> EmailInput;
  Ref<InputField> PasswordInput;
  Ref<InputField> NameInput;
  Ref<GameObject> NameWindow;
  Ref<GameObject> LoadingScreen;
  Ref<GameObject> EmailScreen;
  Ref<GameObject> RowTemplate;
  Ref<GameObject> RowsParent;
  Ref<GameObject> LeaderboardPanel;
  std::string loggedInPlayfabId;
  // The signed-in player's display name, or empty.
  static inline std::string PlayerName;

  // The screen's labels and the phrases they show (names in the language
  // table), re-applied by ChangeAllLanguage; the second list's texts take the
  // language's notes font.
  std::vector<Ref<Text>> listTextLabel;
  std::vector<std::string> listPhraseLabel;
  std::vector<Ref<Text>> listTextNote;
  std::vector<std::string> listPhraseNote;
  // Shown when the backend cannot be reached: the way on as an offline guest.
  Ref<GameObject> buttonOffline;
  // The leaderboard panel's own note (loading, empty, an error): the status
  // line is gone once the screen is, and the panel is also opened from the menu.
  Ref<Text> textLeaderboardNote;

  static constexpr const char* kStatistic = "Score";
  static constexpr int kLeaderboardSize = 50;
  static constexpr int kNameTaken = 1058;
  static constexpr float kAnswerSeconds = 8.0f;
  // The run's coins waiting for the next sign-in (a plain preference).
  static constexpr const char* kPendingScoreKey = "AccountPendingScore";

  static void Reflect(TypeBuilder<PlayfabManager>& t);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  // The back key closes the e-mail form.
  void Update() override;

  void ChangeAllLanguage();

  void RegisterButton();
  void LoginButton();
  void ResetPasswordButton();
  void LoginWithGuest();
  void LoginAsGuest(const std::string& guestID);
  void SubmitNameButton();
  void ButtonOfflineClick();
  // Sends `score` as the player's statistic "Score"; kept for the next
  // sign-in when nobody is signed in or the backend cannot be reached.
  static void SendLeaderboard(int score);
  void GetLeaderboard();
  void GetLeaderboardAroundPlayer();
  void CloseLeaderboardPanel();
  void Open_EmailScreen();
  void Close_EmailScreen();

  void OnRegisterSuccess(const BackendLogin& result);
  void OnLoginSuccess(const BackendLogin& result);
  void OnPasswordReset();
  void OnDisplayNameUpdate(const std::string& name);
  static void OnLeaderboardUpdate();
  void OnLeaderboardGet(const std::vector<BackendEntry>& entries);
  void OnLeaderboardAroundPlayerGet(const std::vector<BackendEntry>& entries);
  void OnError(const BackendError& error);

  // The status line: a text (already in the player's language) and its colour.
  void ShowMessage(const std::string& text, Color color);
  void ShowMessage(const std::vector<std::string>& phrase, Color color);
  Routine HideMessageAfterDelay(float delay);

  // What the status line says for an error: the player's language for the
  // errors the game knows, else the service's own message.
  static std::string ErrorText(const BackendError& error);

 private:
  void ShowRows(const std::vector<BackendEntry>& entries);
  void SendPendingScore();
  std::string FieldText(const Ref<InputField>& field) const;
  // The language the loading scene will choose, read from the saved
  // values' clear copies: the account screen comes before the loading scene.
  static void PickScreenLanguage();
  // An answer of the backend for `handler`, dropped once this manager is
  // gone (answers may come after a scene change).
  template <class... Args>
  std::function<void(Args...)> Answer(void (PlayfabManager::*handler)(Args...)) {
    Ref<PlayfabManager> self = this;
    return [self, handler](Args... args) {
      if (PlayfabManager* m = self.Get()) (m->*handler)(args...);
    };
  }
  // The same for an error that also goes to the leaderboard's note.
  void OnLeaderboardError(const BackendError& error);

  RoutineId hideRoutine_;
  bool busy_ = false;
  // A log-in, registration, mail or name change under way; after
  // kAnswerSeconds without an answer the screen says the backend cannot be
  // reached and offers the offline way on (a late answer still counts).
  void Send();
  Routine WaitForAnswer(unsigned attempt);
  unsigned attempt_ = 0;
};

}  // namespace velmora
