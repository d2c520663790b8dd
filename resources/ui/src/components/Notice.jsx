import { memo } from 'react';

// A short line under the help buttons saying why a button did nothing.
export const Notice = memo(function Notice({ text }) {
  return <div className="notice" role="status">{text}</div>;
});
