// The label scales' layouts: loaded at start for reading scanned labels, and edited in
// the settings dialog as text, one layout a line.

import { backend, refusalOf, type Refusal } from '../lib/api';
import { layoutsText, readLayoutsText, type LayoutLineFault, type ScaleLayout } from '../lib/scaleLabel';

export class ScaleLabelsState {
  layouts = $state.raw<ScaleLayout[]>([]);
  text = $state('');
  faults = $state.raw<LayoutLineFault[]>([]);
  // Why the backend refused the layouts, said in the page's language as it shows.
  saveError = $state.raw<Refusal | null>(null);
  saved = $state(false);

  // Without the layouts, labels are not read: every code is then taken as printed.
  load = async (): Promise<void> => {
    try {
      this.layouts = await backend().GetScaleLabels();
    } catch {
      this.layouts = [];
    }
    this.text = layoutsText(this.layouts);
  };

  edited = (): void => {
    this.faults = [];
    this.saveError = null;
    this.saved = false;
  };

  save = async (): Promise<void> => {
    const { layouts, faults } = readLayoutsText(this.text);
    this.faults = faults;
    this.saved = false;
    if (faults.length > 0) return;
    try {
      this.layouts = await backend().SaveScaleLabels(layouts);
      this.text = layoutsText(this.layouts);
      this.saveError = null;
      this.saved = true;
    } catch (error) {
      this.saveError = refusalOf(error);
    }
  };
}
