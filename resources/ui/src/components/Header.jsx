import { memo } from 'react';
export const Header = memo(function Header() {
  return (
    <header className="head">
      <div>
        <div className="product">Kelvane</div>
        <div className="subtitle">VCA COMPRESSOR</div>
      </div>
      <div className="logotype">SOLV<span className="accent">ARIN</span></div>
    </header>
  );
});
