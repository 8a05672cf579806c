// Which of the page's dialogs are open; each flag opens and closes one.

export class DialogsState {
  showSettingsModal = $state(false);
  showShortcutsModal = $state(false);
}
