import { memo } from 'react';
// The product name, whatever the surface puts in the middle, and the maker's mark.
export const Header = memo(function Header({ children }) {
  return (
    <header className="head">
      <div>
        <div className="product">Kelvane</div>
        <div className="subtitle">VCA COMPRESSOR</div>
      </div>
      {children}
      <div className="logotype">SOLV<span className="accent">ARIN</span></div>
    </header>
  );
});
