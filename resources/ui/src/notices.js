// Short notices the surface shows for a moment when the host could not do
// what a button asked, keyed by the reason the host gives.
export const MANUAL_NOTICES = {
  missing: 'No manual is installed on this system.',
  noViewer: 'No program to open the PDF manual was found.',
};
export const NOTICE_MS = 4000;

// Shown for as long as the detector listens to a side-chain that stays silent.
export const SC_MISSING_NOTICE = 'No side-chain signal: route a track to Kelvane\u2019s side-chain input';
export const LISTEN_TAG = 'SC LISTEN';
